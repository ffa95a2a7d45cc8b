#pragma once
// The colour choice panel of the editor window: nine user colours, red, green
// and blue as sliders, spin boxes and number fields, the colour field with its
// hue bar, the hexadecimal read-out and the current colour. Every change of
// the current colour is shown at once and handed to the owner's preview.
#include "skin/Skin.h"

#include <QObject>
#include <array>
#include <functional>

class QLineEdit;
class QTimer;
class QWidget;
class TColourField;
class TColourHueBar;

constexpr int kPanelUserColours = 9;
using UserColours = std::array<uint32_t, kPanelUserColours>;

struct ColourPanelHooks {
    // Lays a control over a page element; false (control hidden) without the element.
    std::function<bool(TSkin* page, const QString& element, QWidget* control)> place;
    // The current colour was shown; the owner keeps it.
    std::function<void(uint32_t colour)> shown;
    // Push the current colour to the devices.
    std::function<void()> preview;
};

class TColourPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;

    TColourPanel(QWidget* form, ColourPanelHooks hooks);
    ~TColourPanel() override;

    // Turns the page's panel elements into their kinds and lays the controls over them.
    void Attach(TSkin* page, uint32_t colour, const UserColours& users);
    // Hides the controls; the page is going away.
    void Detach();
    // A page element was clicked; false when it is not one of the panel's.
    bool HandleClick(TSkinButton* button);

    // Writes the current colour into every control; resetField also moves the field.
    void ShowColour(bool resetField);
    // Shows the colour and previews it.
    void ColourChanged();
    // While the lighting uses no colour, the colour controls are disabled
    // and the swatches show none.
    void SetColourUsed(bool used);

    uint32_t Current() const { return current_; }
    const UserColours& Users() const { return users_; }

    // The input paths, also reached by tests.
    void SetComponent(int component, int value); // slider or spin box
    void EditChanged(int component);             // a number field's text changed
    void ColourPicked(uint32_t colour);          // the field or the hue bar
    void TimerFired();
    void SwatchClicked(int slot, bool ctrl);
    void AppendToUser();

    QLineEdit* Edit(int component) const { return edits_[size_t(component)]; }
    TColourField* Field() const { return field_; }
    TColourHueBar* Bar() const { return bar_; }
    QTimer* Timer() const { return timer_; }

private:
    uint32_t ColourFromEdits() const;
    void ShowSwatches();
    bool HasElement(const QString& name) const;
    void SetComponentOf(uint32_t& colour, int component, int value) const;

    ColourPanelHooks hooks_;
    TSkin* page_ = nullptr;
    uint32_t current_ = 0;
    UserColours users_{};
    bool colourUsed_ = true;
    bool writingEdits_ = false;
    std::array<QLineEdit*, 3> edits_{};
    TColourField* field_ = nullptr;
    TColourHueBar* bar_ = nullptr;
    QTimer* timer_ = nullptr;
};

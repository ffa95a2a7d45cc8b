#pragma once
#include "texts/TextId.h"
// Firmware updates as the main window runs them: the progress sink (a page's
// progress bar and state caption that the download reports to), the count of
// pending updates on the main page's update elements, and the update run.
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;
class TClassDevice;
struct FirmwareImage;
class TSkin;

class TUpdateRun {
public:
    // File dialogs open over `window`.
    explicit TUpdateRun(QWidget* window) : window_(window) {}
    // Disables (false) and re-enables the main window around a download.
    void SetUiSwitch(std::function<void(bool enabled)> setUiEnabled) { setUiEnabled_ = std::move(setUiEnabled); }
    // Edits not applied yet, which the keyboard's restart after an update
    // would drop: whether there are any, and the main window's "Apply" and "Reset".
    struct UnappliedChanges {
        std::function<bool()> present;
        std::function<void()> apply;
        std::function<void()> discard;
    };
    void SetUnappliedChanges(UnappliedChanges changes) { changes_ = std::move(changes); }

    // --- progress sink ---
    void SetProgressSink(TSkin* sink, const QString& stateElement, const QString& progressElement);
    void ClearProgressSink();
    void SinkSetRange(int minimum, int maximum, int value);
    void SinkSetValue(int value);
    void SinkComplete();
    void SinkShowText(TextId textIndex);

    // --- pending updates on the main page ---
    void SetPendingUpdateCount(int count, TSkin* mainPage, TClassDevice* current);
    int PendingUpdateCount() const { return pendingUpdateCount_; }
    void RefreshUpdateControls(TSkin* mainPage, TClassDevice* current);

    // --- the run ---
    // -1 nothing chosen, 0 the update ran, 1 file error or declined.
    int Run(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered, bool useOffered,
            const QString& progressElement, const QString& stateElement);
    // The same once the file is known (empty: none chosen).
    int RunFile(TClassDevice* device, QLineEdit* pathEdit, TSkin* sink, bool confirmOffered, bool useOffered,
                const QString& file, const QString& progressElement, const QString& stateElement);

private:
    QString ChooseFirmwareFile(TClassDevice* device);
    bool Confirm(TClassDevice* device, int version);
    // Asks to apply or discard unapplied edits; false: the update is called off.
    bool SettleUnappliedChanges(TClassDevice* device);
    void Download(TClassDevice* device, const FirmwareImage& image, TSkin* sink, const QString& stateElement,
                  const QString& progressElement);

    QWidget* window_;
    std::function<void(bool)> setUiEnabled_;
    UnappliedChanges changes_;
    TSkin* sinkPage_ = nullptr;
    QString sinkStateElement_;
    QString sinkProgressElement_;
    int pendingUpdateCount_ = 0;
};

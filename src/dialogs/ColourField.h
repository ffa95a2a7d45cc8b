#pragma once
// Picking a colour with the mouse: a field of saturation (left to right) and
// brightness (top to bottom) for one hue, and a hue bar beside it. Both report
// the colour under the mouse while a button is down; the owner sets the shown
// colour back without a report.
#include <QWidget>
#include <functional>

// Conversions between colour values (red in bits 0..7) and positions.
// Hue 0..359; field positions span 0..size-1 on each axis.
uint32_t FieldColour(int hue, int x, int y, const QSize& size);
QPoint FieldPosition(uint32_t colour, const QSize& size);
// The colour's hue, or `fallback` for greys, which have none.
int ColourHue(uint32_t colour, int fallback);
// Hue at a position along the bar (0 at the start, 359 at the end).
int BarHue(int position, int length);
int BarPosition(int hue, int length);
// Six hexadecimal digits, red first.
QString ColourHexText(uint32_t colour);

class TColourField : public QWidget {
    Q_OBJECT
public:
    explicit TColourField(QWidget* parent = nullptr);
    // Shows the colour: its hue, saturation and brightness.
    void setColour(uint32_t colour);
    uint32_t colour() const;
    int hue() const { return hue_; }
    // Saturation 0..255 at the marker; kept for black, whose colour has none.
    int saturation() const;
    void setHue(int hue);
    std::function<void(uint32_t colour)> onColourPicked;
    // The button that picked was let go.
    std::function<void()> onPickEnded;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pickAt(const QPoint& point);

    int hue_ = 240;
    QPoint marker_;
    QImage plane_; // the field for hue_, rebuilt when hue or size change
    int planeHue_ = -1;
};

class TColourHueBar : public QWidget {
    Q_OBJECT
public:
    explicit TColourHueBar(QWidget* parent = nullptr);
    void setHue(int hue);
    int hue() const { return hue_; }
    bool isVertical() const { return height() > width(); }
    std::function<void(int hue)> onHuePicked;
    // The button that picked was let go.
    std::function<void()> onPickEnded;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pickAt(const QPoint& point);

    int hue_ = 240;
};

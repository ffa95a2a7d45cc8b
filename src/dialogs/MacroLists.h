#pragma once
// The two owner-drawn lists of the macro window: macro names and the events
// of the selected macro. Rows show the skin page's background under them and
// are tinted when selected, so the lists look painted on the page.
#include <QImage>
#include <QListWidget>
#include <array>

struct EventColumns {
    int noLeft = 0, noWidth = 0;
    int deviceLeft = 0, deviceWidth = 0;
    int actionLeft = 0, actionWidth = 0;
    int keyLeft = 0, keyWidth = 0;
};

class TSkinRowList : public QListWidget {
    Q_OBJECT
public:
    explicit TSkinRowList(QWidget* parent);
    // The page's background picture and where the list's top-left sits on it.
    void SetBackground(const QImage& page, QPoint origin);
    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight_; }
    int VisibleRows() const;
    int TopRow() const;
    void SetTopRow(int row);

    void PaintRowBackground(QPainter& painter, const QRect& rect, bool selected) const;

signals:
    void rightClicked(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage background_;
    QPoint origin_;
    int rowHeight_ = 16;
};

class TMacroNameList : public TSkinRowList {
    Q_OBJECT
public:
    explicit TMacroNameList(QWidget* parent);
};

// Icons by entry kind: device and action.
class TMacroDataList : public TSkinRowList {
    Q_OBJECT
public:
    explicit TMacroDataList(QWidget* parent);
    void SetColumns(const EventColumns& columns) { columns_ = columns; }
    const EventColumns& Columns() const { return columns_; }
    void LoadIcons(const QString& skinFolder);
    const QImage& DeviceIcon(int kind) const;
    const QImage& ActionIcon(int kind) const;

private:
    EventColumns columns_;
    std::array<QImage, 3> devices_;  // keyboard, delay, mouse
    std::array<QImage, 3> actions_;  // down, up, delay
    QString iconFolder_;             // where they were loaded from
};

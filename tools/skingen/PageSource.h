#pragma once
// The layout source of one skin page: its size, its window shape, the
// decorations painted under the elements and the elements themselves.
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace skingen {

// How an element is drawn; every look knows its five states.
enum class Look {
    Button, Dropdown, Tab, Check, Radio, Slider, Spin, Progress, Swatch,
    Label, Edit, Picture, Area, Key, Led, Link, Badge, Plate, LinkedArrow,
    WindowClose, WindowMin, Prev, Next, Help, UpdateTool, DeviceIcon, RecordDot,
    StopSquare, ArrowUp, ArrowDown, Plus, Trash, Copy, Import, Export, Folder, Clock, Clear
};

struct Element {
    Look look = Look::Button;
    QString name;
    QRect rect;
    std::optional<QRect> captionRect; // inner caption rectangle (fields a..d)
    bool once = false;
    QString legend;   // keys: what the cap shows
    QString variant;  // device icons: which device; keys: "enter" joins
    int line = 0;
};

enum class Decoration { Panel, Header, Rule, Accent, Logo, Chassis, Chevron, Well };

struct Decor {
    Decoration kind = Decoration::Panel;
    QRect rect;
};

struct PageSource {
    QString iniPath;      // relative to the skin folder, e.g. "VX70LUM/skin_keyboard.ini"
    QSize size;
    int cornerRadius = -1; // >= 0: a window of its own, shaped by Mask and colour key
    bool colorMask = false;
    QString base = "window"; // window, device, keyboard
    std::vector<Decor> decor;
    std::vector<Element> elements;
    QString sourceFile;
};

// Parses one page source; on failure returns false and says why in error.
bool ParsePageSource(const QString& path, PageSource& page, QString& error);

} // namespace skingen

/*
 * Looks up a built-in text by its id and a language column. The one-argument GetDesktopText first
 * finds the language through ActiveTableTag and then calls the two-argument form, which checks
 * both indexes and converts the UTF-8 literal. The texts are compiled in, so they can be had even
 * when neither a current nor a system text table exists, as may be the case for a message printed
 * early. Placeholders such as %1 come back unfilled, and the caller puts the word, folder or file
 * in.
 */
#include "texts/DesktopTexts.h"
#include "texts/Language.h"

#include <array>

namespace {

// English, Simplified Chinese, Traditional Chinese, in table tag order.
using Entry = std::array<const char*, kTextTableCount>;

// Rows are found by position, so they must stand in the order of DesktopText: AccessTitle has the
// value 6 and reads the seventh row, "Keyboard access". A new id needs its row at the same place,
// or the texts after it shift. The compiler rejects a row too many, but one too few leaves null
// pointers at the end. A placeholder has to appear in all the languages of its row.
constexpr std::array<Entry, static_cast<size_t>(DesktopText::Count)> kTexts = {{
    {"Usage: vx70lum [start word ...]\n"
     "       vx70lum profile|lights|status|emulator [argument ...]\n"
     "Configures the VX70LUM keyboard from the system tray.\n\n"
     "  Simulate         plug in an emulated keyboard\n"
     "  Trace=<file>     write the emulated keyboard's traffic to a file\n"
     "  Hide             stay in the tray when the keyboard is found\n"
     "  Demo             show the device pages of a virtual keyboard\n"
     "  Destroy          end the running copy\n"
     "  DestroyDelete    with Destroy: also delete its data files\n"
     "  --help, -h       print this help and end\n"
     "  --version        print the version and end\n\n"
     "Commands for the running copy:\n"
     "  profile <1-5|next|prev>, lights <on|off|toggle>, status,\n"
     "  emulator <unplug|plug|stall <ms>|press G<n>|brightness <0-5>>\n\n"
     "More in the manual page vx70lum(1).\n",
     "用法：vx70lum [启动参数 ...]\n"
     "在系统托盘中设置 VX70LUM 键盘。\n\n"
     "  Simulate         接入一个模拟键盘\n"
     "  Trace=<文件>     将模拟键盘的通信记录写入文件\n"
     "  Hide             找到键盘时仍留在托盘中\n"
     "  Demo             显示虚拟键盘的设备页面\n"
     "  Destroy          结束正在运行的程序\n"
     "  DestroyDelete    与 Destroy 一起使用：同时删除其数据文件\n"
     "  --help, -h       显示此帮助并退出\n"
     "  --version        显示版本并退出\n\n"
     "发给正在运行的程序的命令：\n"
     "  profile <1-5|next|prev>, lights <on|off|toggle>, status,\n"
     "  emulator <unplug|plug|stall <ms>|press G<n>|brightness <0-5>>\n\n"
     "详见手册页 vx70lum(1)。\n",
     "用法：vx70lum [啟動參數 ...]\n"
     "在系統匣中設定 VX70LUM 鍵盤。\n\n"
     "  Simulate         接入一個模擬鍵盤\n"
     "  Trace=<檔案>     將模擬鍵盤的通訊記錄寫入檔案\n"
     "  Hide             找到鍵盤時仍留在系統匣中\n"
     "  Demo             顯示虛擬鍵盤的裝置頁面\n"
     "  Destroy          結束正在執行的程式\n"
     "  DestroyDelete    與 Destroy 一起使用：同時刪除其資料檔案\n"
     "  --help, -h       顯示此說明並結束\n"
     "  --version        顯示版本並結束\n\n"
     "傳給正在執行的程式的命令：\n"
     "  profile <1-5|next|prev>, lights <on|off|toggle>, status,\n"
     "  emulator <unplug|plug|stall <ms>|press G<n>|brightness <0-5>>\n\n"
     "詳見手冊頁 vx70lum(1)。\n"},
    {"vx70lum: unknown start word \"%1\" ignored (vx70lum --help lists them)",
     "vx70lum：未知的启动参数“%1”已忽略（vx70lum --help 列出全部参数）",
     "vx70lum：未知的啟動參數「%1」已忽略（vx70lum --help 列出全部參數）"},
    {"vx70lum: no X server (DISPLAY is not set and XWayland is not running): key repeat settings, "
     "typing text for macro keys and profile switching by the program in front are unavailable",
     "vx70lum：没有 X 服务器（未设置 DISPLAY，XWayland 未运行）：按键重复设置、宏键输入文字"
     "和按前台程序切换配置文件不可用",
     "vx70lum：沒有 X 伺服器（未設定 DISPLAY，XWayland 未執行）：按鍵重複設定、巨集鍵輸入文字"
     "和依前景程式切換設定檔無法使用"},
    {"Settings folder", "设置文件夹", "設定資料夾"},
    {"The settings folder %1 cannot be created or written. The program keeps running with the settings "
     "it has, but changes are not saved.",
     "无法创建或写入设置文件夹 %1。程序会以现有设置继续运行，但更改不会被保存。",
     "無法建立或寫入設定資料夾 %1。程式會以現有設定繼續執行，但變更不會被儲存。"},
    {"The file %1 could not be saved: the disk may be full or the folder read-only. The program keeps "
     "running; the file keeps its previous contents.",
     "无法保存文件 %1：磁盘可能已满或文件夹为只读。程序会继续运行，该文件保留原有内容。",
     "無法儲存檔案 %1：磁碟可能已滿或資料夾為唯讀。程式會繼續執行，該檔案保留原有內容。"},
    {"Keyboard access", "键盘访问权限", "鍵盤存取權限"},
    {"A VX70LUM keyboard is plugged in, but this user may not open it. Install the udev rule "
     "70-vx70lum.rules (the package does this), then run \"sudo udevadm trigger\" or log in again.",
     "已插入 VX70LUM 键盘，但当前用户无权打开它。请安装 udev 规则 70-vx70lum.rules（软件包会自动安装），"
     "然后运行“sudo udevadm trigger”或重新登录。",
     "已插入 VX70LUM 鍵盤，但目前使用者無權開啟它。請安裝 udev 規則 70-vx70lum.rules（套件會自動安裝），"
     "然後執行「sudo udevadm trigger」或重新登入。"},
    {"Some changes have not been applied yet. The update restarts the keyboard, and changes not applied "
     "are lost.\nApply them before the update?",
     "有尚未应用的更改。更新会重新启动键盘，未应用的更改将会丢失。\n是否在更新前应用这些更改？",
     "有尚未套用的變更。更新會重新啟動鍵盤，未套用的變更將會遺失。\n是否在更新前套用這些變更？"},
    {"Update without them? The changes not applied are discarded.",
     "不应用这些更改而继续更新？未应用的更改将被放弃。",
     "不套用這些變更而繼續更新？未套用的變更將被捨棄。"},
    {"No keyboard found", "未找到键盘", "找不到鍵盤"},
    {"Connect the VX70LUM with its USB cable, directly or through a powered hub, and check that the cable "
     "is firmly in. This window turns into the settings window as soon as the keyboard is found.",
     "请用 USB 线将 VX70LUM 直接连接到电脑（或连接到带电源的集线器），并检查线缆是否插紧。"
     "一旦找到键盘，此窗口会变为设置窗口。",
     "請用 USB 線將 VX70LUM 直接連接到電腦（或連接到有電源的集線器），並檢查線材是否插緊。"
     "一旦找到鍵盤，此視窗會變為設定視窗。"},
    {"A VX70LUM is plugged in, but this user may not open it. Check the access rule: the udev rule "
     "70-vx70lum.rules (installed by the package) must be in /usr/lib/udev/rules.d/; log in at the "
     "seat, or join the plugdev group (sudo usermod -aG plugdev $USER) and log in again; after installing "
     "the rule run sudo udevadm trigger or plug the keyboard in again.",
     "已插入 VX70LUM，但当前用户无权打开它。请检查访问规则：udev 规则 70-vx70lum.rules（由软件包安装）"
     "必须位于 /usr/lib/udev/rules.d/；请在本机座席登录，或加入 plugdev 组（sudo usermod -aG plugdev $USER）"
     "后重新登录；安装规则后运行 sudo udevadm trigger 或重新插入键盘。",
     "已插入 VX70LUM，但目前使用者無權開啟它。請檢查存取規則：udev 規則 70-vx70lum.rules（由套件安裝）"
     "必須位於 /usr/lib/udev/rules.d/；請在本機座席登入，或加入 plugdev 群組（sudo usermod -aG plugdev $USER）"
     "後重新登入；安裝規則後執行 sudo udevadm trigger 或重新插入鍵盤。"},
    {"Closing this window keeps vx70lum running in the system tray.",
     "关闭此窗口后 vx70lum 仍在系统托盘中运行。",
     "關閉此視窗後 vx70lum 仍在系統匣中執行。"},
    {"Closing this window keeps vx70lum running; start vx70lum again to open it.",
     "关闭此窗口后 vx70lum 仍在运行；再次启动 vx70lum 即可打开它。",
     "關閉此視窗後 vx70lum 仍在執行；再次啟動 vx70lum 即可開啟它。"},
    {"Lights off", "关闭灯光", "關閉燈光"},
    {"Lights off when locked", "锁屏时关闭灯光", "鎖定螢幕時關閉燈光"},
}};

// Worked out anew on each call, so a change of the current table shows in the next text fetched.
// Text already handed out keeps its language.
int ActiveTableTag()
{
    if (const TextTable* table = CurrentTextTable())
        return table->tag;
    // Reached while no interface language has been chosen yet.
    if (const TextTable* table = SystemTextTable())
        return table->tag;
    // Needs no table at all: the system locale is turned into a Windows language id, and that into
    // a tag.
    return TextTableTagForLanguageId(WindowsLanguageId(QLocale::system()));
}

} // namespace

QString GetDesktopText(DesktopText id, int tableTag)
{
    const auto index = static_cast<size_t>(id);
    // Turns away Count as well as values beyond it. A negative id becomes a huge number in the
    // cast and is caught by the same test. The caller gets a null string.
    if (index >= kTexts.size())
        return {};
    // The range check comes before the tag is cast to an unsigned index. Tags of -1 or
    // kTextTableCount both end up in the English column, so an unknown language still gets a
    // readable text.
    const int column = tableTag >= 0 && tableTag < kTextTableCount ? tableTag : kTableEnglish;
    // The literals hold Chinese characters, so they must be decoded as UTF-8; a Latin-1 conversion
    // would garble them.
    return QString::fromUtf8(kTexts[index][static_cast<size_t>(column)]);
}

QString GetDesktopText(DesktopText id) { return GetDesktopText(id, ActiveTableTag()); }

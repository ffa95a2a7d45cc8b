// The macro window under the pointer: every setting of the manager's panel is
// set by a press at the element, as the user presses, and reaches the saved
// library; every page of the window reacts only where it is pressed.
#include "dialogs/FormSetup.h"
#include "dialogs/MacroLists.h"
#include "macro/MacroStore.h"
#include "skin/SkinScrollBar.h"
#include "support/PointerSweep.h"
#include "texts/Language.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Shares the isolation of a temporary folder for each test, but drives the window with pointer and
// key events at real widgets. That makes it depend on focus, layout and painting, which calls by
// element name do not need.
class MacroWindowPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetProgramFolders(dir.path() + "/", QStringLiteral(VX_BIN_DIR "/skins/"), dir.path() + "/config/");
        SetScrollBarBitmap(QString());
        GetMacroStore().Load(false);
        ChooseTextTables(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { TFormSetup::SetTestHook({}); }

    // Runs the window in a mode, shown in front, with the actions inside its modal loop.
    static int Run(int mode, MacroRecord& record, std::function<void(TFormSetup*)> actions)
    {
        TFormSetup::SetTestHook([actions](TFormSetup* form) {
            // The window is made active and pending events are handled before the actions start,
            // so that layout and focus are settled. Tests that ask for the focus widget rely on
            // this.
            QApplication::setActiveWindow(form);
            QApplication::processEvents();
            actions(form);
            if (form->isVisible())
                form->done(2);
        });
        return FormSetup()->ShowKeyFunction(mode, record);
    }

    // A saved library holding "Base" (A pressed and released) with the given settings.
    static void SaveBase(uint8_t recordFlags, int repeatMode, int events = 2)
    {
        // repeatMode sets exactly one of the three flags: 0 for times, 1 for until pressed again,
        // 2 for while held. The number of events is narrowed to a byte, so keep it within 255 and
        // the record's event array.
        MacroStore& store = GetMacroStore();
        MacroRecord base = DefaultMacroRecord();
        base.recordFlags = recordFlags;
        base.repeatTimes = repeatMode == 0;
        base.repeatUntilPressed = repeatMode == 1;
        base.repeatWhileHeld = repeatMode == 2;
        base.data.eventCount = uint8_t(events);
        // Even entries press A and odd ones release it, so an even count ends with the key up.
        for (int i = 0; i < events; ++i)
            base.data.events[i] = uint16_t(i % 2 ? 0x4004 : 0x0004);
        store.AddWithData("Base", base);
        store.Save();
    }

    static MacroRecord BaseKey()
    {
        MacroRecord record = DefaultMacroRecord();
        record.name.SetText(u"Base");
        return record;
    }

    // The first macro of the library on disk.
    MacroRecord SavedFirst() const
    {
        // If the file is missing or has the wrong size, the image stays zeroed and the caller gets
        // a blank record. Callers should check the name first, because a blank record can pass for
        // one whose flags are 0.
        QFile f(dir.path() + "/config/macro.qam");
        MacroLibraryImage image{};
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            if (bytes.size() == int(sizeof image))
                std::memcpy(&image, bytes.constData(), sizeof image);
        }
        return image.records[0];
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(MacroWindowPointer, EverySettingOfThePanelIsSetByAPressAndSaved)
{
    // Each case starts from a state the press has to change, so a press that does nothing fails
    // the case.
    struct Case {
        const char* element;
        uint8_t startFlags;
        int startRepeat;
        uint8_t flags;   // record flags saved
        int repeatMode;  // 0 times, 1 until pressed again, 2 while held
    } cases[] = {
        {"BUTTON_LoopTimes_Until_Press", kRecordDelays, 0, kRecordDelays, 1},
        {"BUTTON_LoopTimes_Until_Release", kRecordDelays, 0, kRecordDelays, 2},
        {"BUTTON_LoopTimes", kRecordDelays, 2, kRecordDelays, 0},
        {"BUTTON_Delay_OFF", kRecordDelays, 0, 0, 0},
        {"BUTTON_Delay_ON_FIXED", 0, 0, kRecordDelays | kRecordFixedDelay, 0},
        {"BUTTON_Delay_ON", 0, 0, kRecordDelays, 0},
        {"BUTTON_Delay_ON_OFF", 0, 0, kRecordDelays, 0},
        {"Record After", 0, 0, kRecordModeAfter, 0},
        {"Record Before", kRecordModeAfter, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Removing the file before the reload empties the store as well, so that each case has
        // Base as its only macro and SavedFirst reads the right one.
        QFile::remove(dir.path() + "/config/macro.qam");
        GetMacroStore().Load(false);
        SaveBase(0, 0);
        // The settings belong to the key being edited; the window starts from them.
        MacroRecord record = BaseKey();
        record.recordFlags = c.startFlags;
        record.repeatTimes = c.startRepeat == 0;
        record.repeatUntilPressed = c.startRepeat == 1;
        record.repeatWhileHeld = c.startRepeat == 2;
        const int result = Run(MacroManager, record, [&](TFormSetup* f) {
            // ClickOn reports whether it could press the element. If it could not, the lambda ends
            // early and the window closes with 2, which the check of the result below also
            // catches.
            ASSERT_TRUE(pointer::ClickOn(f->Page(), QString::fromLatin1(c.element)));
            ASSERT_TRUE(pointer::ClickOn(f->Page(), "Ok"));
        });
        EXPECT_EQ(result, 1);
        const MacroRecord saved = SavedFirst();
        EXPECT_EQ(saved.name.Text(), "Base");
        // Compares the whole flag byte, so a press must leave the other settings alone. A fixed
        // delay, for example, needs kRecordFixedDelay together with kRecordDelays.
        EXPECT_EQ(saved.recordFlags, c.flags);
        EXPECT_EQ(saved.repeatTimes, c.repeatMode == 0);
        EXPECT_EQ(saved.repeatUntilPressed, c.repeatMode == 1);
        // The three comparisons together require exactly one repeat mode to be on, so choosing a
        // mode has to switch off the one before.
        EXPECT_EQ(saved.repeatWhileHeld, c.repeatMode == 2);
    }
}

TEST_F(MacroWindowPointer, HoveringAPanelSettingLeavesTheCaptionsAround)
{
    SaveBase(kRecordDelays, 0);
    MacroRecord record = BaseKey();
    Run(MacroManager, record, [](TFormSetup* f) {
        TSkin* page = f->Page();
        const TSkinButton* radio = FindButton(page, "BUTTON_Delay_OFF");
        const TSkinButton* caption = FindButton(page, "Caption Record Mode");
        ASSERT_TRUE(radio && caption);
        const TRect& r = caption->elementRect;
        const QRect captionRect(r.left, r.top, r.width(), r.height());
        // Only the caption's rectangle is copied, since the hovered button itself is expected to
        // look different.
        const QImage before = page->image->renderedPicture().copy(captionRect);
        pointer::MoveTo(page, pointer::CentreOf(radio));
        // Proves that the hover took effect. Without this, unchanged pixels could simply mean that
        // the pointer missed the button.
        EXPECT_TRUE(radio->main.hover);
        EXPECT_EQ(page->image->renderedPicture().copy(captionRect), before);
    });
}

TEST_F(MacroWindowPointer, ALongMacroShowsTheSkinnedScrollBar)
{
    // 60 entries are more than the list can show at once, so its scroll bar has to appear.
    SaveBase(kRecordDelays, 0, 60);
    MacroRecord record = BaseKey();
    Run(MacroManager, record, [](TFormSetup* f) {
        for (QListWidget* list : f->findChildren<QListWidget*>()) {
            if (!list->isVisible())
                continue;
            SCOPED_TRACE(list->metaObject()->className());
            EXPECT_TRUE(IsScrollBarSkinned(list->verticalScrollBar()));
            // The bar is 18 pixels wide, which makes 9 the middle of an arrow cell in the
            // positions used below.
            EXPECT_EQ(list->verticalScrollBar()->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 18);
        }
        auto* events = f->findChild<TMacroDataList*>();
        ASSERT_TRUE(events);
        QScrollBar* bar = events->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // What the bar shows is the sprite's cells: its up arrow at the top.
        const QImage shown = bar->grab().toImage();
        const QImage& sprite = ScrollBarSprite();
        ASSERT_FALSE(sprite.isNull());
        // Compares the centre pixel of the up arrow as painted with the same pixel of the sprite,
        // whose first cell lies at its top left corner.
        EXPECT_EQ(shown.pixel(9, 9), sprite.pixel(9, 9));
        // The arrows scroll a row, as the user presses them.
        bar->setValue(1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(9, 9));
        EXPECT_EQ(bar->value(), 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(9, bar->height() - 9));
        EXPECT_EQ(bar->value(), 1);
    });
}

TEST_F(MacroWindowPointer, EnterOnAnExistingNameSelectsItAndTheFieldLooksNormalAgain)
{
    SaveBase(kRecordDelays, 0);
    // Other is saved next to Base, so the name typed below belongs to a macro that is not the one
    // being named.
    GetMacroStore().AddWithData("Other", DefaultMacroRecord());
    GetMacroStore().Save();
    MacroRecord record = BaseKey();
    Run(MacroManager, record, [](TFormSetup* f) {
        ASSERT_TRUE(pointer::ClickOn(f->Page(), "BUTTON_New"));
        // New has to put the focus into the name field, which is how the test finds it.
        auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(name);
        // Taken before typing, as the colour the field must return to once the name is settled.
        const QColor normal = name->palette().color(QPalette::Text);
        QTest::keyClicks(name, "Other");
        EXPECT_NE(name->palette().color(QPalette::Text), normal); // a name taken by another macro
        // Enter accepts the name by selecting the macro that already has it. The warning colour
        // has to go then, because the name now belongs to the selected macro.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(GetMacroStore().NameAt(f->SelectedMacro()), "Other");
        EXPECT_EQ(name->text(), "Other");
        EXPECT_EQ(name->palette().color(QPalette::Text), normal);
    });
}

TEST_F(MacroWindowPointer, AnImportedMacroShowsOnTheDropDown)
{
    // A macro file written by the export, then gone from the library.
    MacroStore& store = GetMacroStore();
    MacroRecord imported = DefaultMacroRecord();
    imported.data.eventCount = 2;
    imported.data.events[0] = 0x0005;
    imported.data.events[1] = 0x4005;
    // The export writes workingRecord, so the macro is set up there and never added to the store.
    // The import therefore cannot find the name already in the library.
    store.workingRecord = imported;
    store.workingRecord.name.SetText(u"Imported");
    const QString file = dir.filePath("Imported.macro");
    ASSERT_TRUE(store.ExportMacroToFile(file));
    SaveBase(kRecordDelays, 0);
    MacroRecord record = BaseKey();
    Run(MacroManager, record, [file](TFormSetup* f) {
        EXPECT_EQ(FindButton(f->Page(), "Macro_Select")->caption, "Base");
        // The user picks the file in the open dialog.
        QTimer::singleShot(0, [file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(file);
                // accept is protected in QFileDialog but public in QDialog, hence the cast; the
                // virtual call still reaches the file dialog's version.
                static_cast<QDialog*>(dialog)->accept(); // as its Open button does
            }
        });
        ASSERT_TRUE(pointer::ClickOn(f->Page(), "BUTTON_ImportMacro"));
        EXPECT_EQ(GetMacroStore().NameAt(f->SelectedMacro()), "Imported");
        EXPECT_EQ(FindButton(f->Page(), "Macro_Select")->caption, "Imported");
    });
}

TEST_F(MacroWindowPointer, TheFirstKeyTypedAfterOpeningChangesNoValue)
{
    SaveBase(kRecordDelays, 0);
    MacroRecord record = BaseKey();
    record.repeatCount = 3;
    const int result = Run(MacroManager, record, [](TFormSetup* f) {
        // Takes whichever widget has the focus after opening. Were it the repeat field, the 7
        // would replace the 3 or be added to it.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(f->NumberField("repeat"), "3");
        QTest::keyClicks(focus, "7");
        EXPECT_EQ(f->NumberField("repeat"), "3");
        ASSERT_TRUE(pointer::ClickOn(f->Page(), "Ok"));
    });
    EXPECT_EQ(result, 1);
    // The value is checked again in the key after Ok, since the field's text alone would not show
    // what was stored.
    EXPECT_EQ(record.repeatCount, 3);
}

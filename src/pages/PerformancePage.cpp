/*
 * Styles, captions and fills the key mode and key repeat controls of one page, and passes the
 * user's choices on to the profile edits. Elements are addressed by name, so the strings used for
 * building, captions, refresh and clicks have to agree. A refresh copies the selected profile's
 * record into the controls; a click goes the other way, reading the control and handing its value
 * to the edits together with the profile index.
 */
#include "pages/PerformancePage.h"

#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyboardPages.h"
#include "pages/PageLooks.h"
#include "texts/TextTables.h"

#include <QLineEdit>
#include <algorithm>

using namespace page_looks;

TPerformancePage::TPerformancePage(TKeyboardPages& pages)
    : pages_(pages), device_(pages.Device()), main_(pages.Main())
{
}

TSkin* TPerformancePage::Page() const { return pages_.Page(TKeyboardPages::kPerformancePage); }

void TPerformancePage::Build(TSkin* page)
{
    Heading(page, "Key Mode Caption");
    for (const char* name : {"Key Std Mode Caption", "Key Game Mode Caption", "Repeat Delay Caption", "Slow Caption",
                             "Fast Caption", "Repeat Speed Caption", "Repeat Speed Slow Caption",
                             "Repeat Speed Fast Caption", "Test Repeat Caption"})
        Label(page, name);
    // The loop above has just styled these two with the default alignment of -1; they are styled
    // again with 1, so these calls have to follow it.
    Label(page, "Fast Caption", 1);
    Label(page, "Repeat Speed Fast Caption", 1);
    MakeToggle(page, QStringList{"Key Std Mode", "Key Game Mode"}, 0);
    Choice(page, "Key Std Mode", kHeadingSize);
    Choice(page, "Key Game Mode", kHeadingSize);
    // The long delay sits at the "Slow" end on the left.
    MakeSlider(page, QStringLiteral("Repeat Delay"),
               {.minimum = 0, .maximum = 3, .reversed = true, .showThumbWhenInactive = true});
    Slider(page, "Repeat Speed", 31);
    // Disabled because the element only gives the place where PlaceRepeatTestEdit puts the real
    // edit widget.
    SetButtonEnabled(page, QStringLiteral("Repeat Delay Test"), false);
}

void TPerformancePage::ApplyTexts()
{
    TSkin* page = Page();
    if (!page)
        return;
    SetText(page, "Key Mode Caption", GetText(TextId::NKeyRollover));
    SetText(page, "Key Std Mode Caption", GetText(TextId::SixteenKey));
    SetText(page, "Key Std Mode", GetText(TextId::SixteenKey));
    SetText(page, "Key Game Mode Caption", GetText(TextId::FullKey));
    SetText(page, "Key Game Mode", GetText(TextId::FullKey));
    for (const char* name : {"Slow Caption", "Repeat Speed Slow Caption"})
        SetText(page, name, GetText(TextId::Slow));
    for (const char* name : {"Fast Caption", "Repeat Speed Fast Caption"})
        SetText(page, name, GetText(TextId::Fast));
    SetText(page, "Test Repeat Caption", GetText(TextId::TestRepeatDelaySpeed));
}

void TPerformancePage::Refresh()
{
    TSkin* page = Page();
    if (!page || device_.selectedProfile < 0 || device_.selectedProfile >= kProfileCount)
        return;
    const ProfileRecord& record = device_.Profiles().records[size_t(device_.selectedProfile)];
    const DeviceSettings& s = record.deviceSettings.settings;
    SetButtonOn(page, s.rolloverMode ? QStringLiteral("Key Game Mode") : QStringLiteral("Key Std Mode"), true);
    // Held to the slider's range set in Build, so a stored 7 shows as 3.
    SetSliderValue(page, QStringLiteral("Repeat Delay"), std::clamp(int(record.repeatDelay), 0, 3));
    SetSliderValue(page, QStringLiteral("Repeat Speed"), std::clamp(int(record.repeatRate), 0, 31));
    RefreshRepeatCaptions(record);
}

void TPerformancePage::RefreshRepeatCaptions(const ProfileRecord& record)
{
    TSkin* page = Page();
    // A setting of 2 gives (2 * 250 + 250) * 0.001, shown as 0.75 Sec.
    SetText(page, "Repeat Delay Caption",
            GetText(TextId::RepeatDelay) + QString::asprintf("...%.2f Sec.", (record.repeatDelay * 250 + 250) * 0.001));
    // Maps 0..31 linearly onto repeats per second: 0 shows 2.50 and 31 shows 30.00. KeyRepeat.cpp
    // holds the same formula, so the two have to change together or the caption no longer tells
    // the rate that is set.
    const float speed = float(record.repeatRate) * 27.5f * (1.0f / 31.0f) + 2.5f;
    SetText(page, "Repeat Speed Caption", GetText(TextId::RepeatSpeed) + QString::asprintf("...%.2f T/S.", double(speed)));
}

void TPerformancePage::OnClick(TSkin* page, const QString& name)
{
    const int profile = device_.selectedProfile;
    // The clicked name itself carries the new mode; a name that matches none of the branches
    // changes nothing.
    if (name == QLatin1String("Key Std Mode") || name == QLatin1String("Key Game Mode"))
        pages_.Edits().SetRolloverMode(profile, name == QLatin1String("Key Game Mode"));
    else if (name == QLatin1String("Repeat Delay"))
        pages_.Edits().SetRepeatDelay(profile, SliderValue(page, name));
    else if (name == QLatin1String("Repeat Speed"))
        pages_.Edits().SetRepeatRate(profile, SliderValue(page, name));
}

void TPerformancePage::PlaceRepeatTestEdit()
{
    QWidget* edit = main_.RepeatTestEdit();
    if (!edit)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    pages_.PlaceOnElement(Page(), QStringLiteral("Repeat Delay Test"), edit);
}

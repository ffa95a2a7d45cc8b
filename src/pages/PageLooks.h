#pragma once
// The looks the keyboard's pages give their elements: headings, grey labels,
// choices and sliders, all in the skin's bold face.
#include "skin/SkinColours.h"
#include "skin/SkinKinds.h"

namespace page_looks {
// The index of a numbered element ("<prefix>N" -> N - 1 for N in 1..count), else -1.
inline int NumberedElementIndex(const QString& name, const QString& prefix, int count)
{
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= count ? n - 1 : -1;
}

constexpr int kHeadingSize = 12;
constexpr int kLabelSize = 10;

inline void Heading(TSkin* page, const char* name)
{
    using namespace skin_colour;
    SetButtonTextStyle(
        page, QString::fromLatin1(name), QString(),
        {.align = -1, .looks = UniformLooks(kHeadingSize, STYLE_BOLD, kWhite), .disabled = true, .hitFollowsCaption = true});
}

inline void Label(TSkin* page, const char* name, int align = -1)
{
    using namespace skin_colour;
    SetButtonTextStyle(
        page, QString::fromLatin1(name), QString(),
        {.align = align, .looks = UniformLooks(kLabelSize, STYLE_BOLD, kGrey), .disabled = true, .hitFollowsCaption = true});
}

inline void Choice(TSkin* page, const char* name, int size = kLabelSize, int align = 0)
{
    using namespace skin_colour;
    SetButtonTextStyle(page, QString::fromLatin1(name), QString(),
                       {.align = align, .looks = StateLooks(size, STYLE_BOLD, kGrey, kSilver, kWhite, kGrey), .wordWrap = true});
}

// A slider from 0 to maximum whose thumb also shows while it is disabled.
inline void Slider(TSkin* page, const char* name, int maximum)
{
    MakeSlider(page, QString::fromLatin1(name), {.minimum = 0, .maximum = maximum, .showThumbWhenInactive = true});
}

inline void SetText(TSkin* page, const char* name, const QString& text) { SetButtonText(page, QString::fromLatin1(name), text); }

inline int SliderValue(TSkin* page, const QString& name)
{
    const TSkinButton* button = FindButton(page, name);
    return button ? button->sliderValue : 0;
}
} // namespace page_looks

#pragma once
// Element kinds beyond push button and toggle: colour swatch, tint, spin box,
// slider, progress bar and picture. The owner turns an element into a kind
// by name after creating the page; each operation does nothing for a name no
// element has, and value setters do nothing for an element of another kind.
#include "skin/Skin.h"

void MakeColourSwatch(TSkin* page, const QString& name, bool recolourWhite);
void SetButtonColour(TSkin* page, const QString& name, uint32_t colour, int tintAlpha, bool flush);
void SetButtonColour(TSkin* page, TSkinButton* button, uint32_t colour, int tintAlpha, bool flush);
void SetButtonRainbow(TSkin* page, const QString& name, bool rainbow);
void MakeTint(TSkin* page, const QString& name, int tintAlpha);

void MakeSpin(TSkin* page, const QString& name, int minimum, int maximum, int value, bool showNumber,
              const QString& prefix);
void SetSpinValue(TSkin* page, const QString& name, int value, const QString& prefix);

struct TSliderOptions {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    bool reversed = false;             // values run the other way
    bool hasThumb = true;
    int thumbSide = 0;                 // 0: up arrow (horizontal track) or left arrow (vertical); else down or right
    TRect fillInset{};                 // fill relative to the thumb; empty fills up to the thumb's centre
    bool showThumbWhenInactive = false;
};
void MakeSlider(TSkin* page, const QString& name, const TSliderOptions& options);
void SetSliderValue(TSkin* page, const QString& name, int value);

struct TProgressOptions {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int threshold = 0;
    bool showPercent = false; // the value is written on the bar in percent
    bool reversed = false;    // the bar fills from the other end
};
void MakeProgress(TSkin* page, const QString& name, const TProgressOptions& options);
void SetProgressRange(TSkin* page, const QString& name, int minimum, int maximum, int value);
void SetProgressValue(TSkin* page, const QString& name, int value);

void MakePicture(TSkin* page, const QString& name, const QString& frameName);
void ShowPicture(TSkin* page, const QString& name, const QString& folder, const QString& file);

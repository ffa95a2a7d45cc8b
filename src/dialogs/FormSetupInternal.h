#pragma once
// Shared by the files of the macro window: element names, text indices and
// small helpers.
#include "skin/Skin.h"

#include <QString>

namespace setup {

// Text table indices.
enum Text : int {
    kTextComboTitle = 19, kTextFireButtonTitle = 18, kTextFireKeyTitle = 17, kTextManagerTitle = 54,
    kTextSelectTitle = 55, kTextOk = 80, kTextCancel = 82, kTextSave = 83, kTextLeftClick = 102,
    kTextRightClick = 103, kTextMiddleClick = 104, kTextSelectFirst = 140, kTextDeleteMacro = 141,
    kTextRecordBefore = 142, kTextRecordAfter = 143, kTextEditDelay = 146, kTextDelete = 147,
    kTextAssignMacro = 158, kTextKeyCombination = 159, kTextDelayOn = 160, kTextDelayOff = 161,
    kTextDelayFixed = 162, kTextRepeat = 163, kTextRepeatUntilPress = 164, kTextRepeatUntilRelease = 165,
    kTextButton = 171, kTextSpeed = 172, kTextFrequency = 173, kTextSpeedHint = 174, kTextTimesHint = 175,
    kTextSingleKey = 177, kTextDeleteContent = 180, kTextNone = 181, kTextInsert = 183, kTextPlaybackOption = 184,
    kTextMacroSelect = 185, kTextDelayTime = 186, kTextRecordMode = 187, kTextColumnNo = 188,
    kTextColumnDevice = 189, kTextColumnAction = 190, kTextColumnKey = 191, kTextPickMacro = 193,
    kTextStart = 194, kTextStop = 195, kTextDelayBefore = 196, kTextDelayAfter = 197,
};

inline QString S(const char* latin1) { return QString::fromLatin1(latin1); }

// Captions: labels are inert, buttons react.
void Label(TSkin* page, const QString& name, const QString& text, int size = 10, int align = -1, bool bold = false);
void ButtonCaption(TSkin* page, const QString& name, const QString& text, int size = 10);

} // namespace setup

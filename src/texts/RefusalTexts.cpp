/*
 * Maps each refusal reason to a text in the current language; no refusal gives an empty string, as
 * does any reason while no table is chosen.
 */
#include "texts/RefusalTexts.h"
#include "texts/TextTables.h"

QString FileRefusalText(FileRefusal refusal)
{
    switch (refusal) {
    case FileRefusal::None: return QString();
    case FileRefusal::Unreadable: return GetText(TextId::FileUnreadable);
    case FileRefusal::Empty: return GetText(TextId::FileEmpty);
    case FileRefusal::WrongSize: return GetText(TextId::FileWrongSize);
    case FileRefusal::Damaged: return GetText(TextId::FileDamaged);
    case FileRefusal::BadValue: return GetText(TextId::FileBadValue);
    }
    return QString();
}

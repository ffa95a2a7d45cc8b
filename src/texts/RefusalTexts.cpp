#include "texts/RefusalTexts.h"
#include "texts/TextTables.h"

QString FileRefusalText(FileRefusal refusal)
{
    switch (refusal) {
    case FileRefusal::None: return QString();
    case FileRefusal::Unreadable: return GetText(kTextFileUnreadable);
    case FileRefusal::Empty: return GetText(kTextFileEmpty);
    case FileRefusal::WrongSize: return GetText(kTextFileWrongSize);
    case FileRefusal::Damaged: return GetText(kTextFileDamaged);
    case FileRefusal::BadValue: return GetText(kTextFileBadValue);
    }
    return QString();
}

#include "skin/CenterEdit.h"

namespace {
void MakeCentred(QLineEdit* edit)
{
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Every user of these edits suppresses the standard edit menu.
    edit->setContextMenuPolicy(Qt::PreventContextMenu);
}
} // namespace

TCenterEdit::TCenterEdit(QWidget* owner) : QLineEdit(owner)
{
    MakeCentred(this);
}

TTntCenterEdit::TTntCenterEdit(QWidget* owner) : QLineEdit(owner)
{
    MakeCentred(this);
}

#pragma once
// Windows and device objects register how they re-apply their captions and
// their font; a language change then reaches every one that exists.
#include <QString>
#include <functional>

class QObject;

using TextApplier = std::function<void()>;
using FontApplier = std::function<void(const QString& face, int charset)>;

// Each returns an id for the matching Unregister call. With an owner the entry
// also goes away when the owner is destroyed. Appliers run in the order they
// were registered.
int RegisterTextApplier(TextApplier apply, const QObject* owner = nullptr);
void UnregisterTextApplier(int id);
int RegisterFontApplier(FontApplier apply, const QObject* owner = nullptr);
void UnregisterFontApplier(int id);

// Every registered window and device object sets its captions again from GetText.
void ApplyInterfaceTexts();
// Every registered window and device object takes the interface font.
void ApplyInterfaceFont(const QString& face, int charset);

// Forgets every applier (tests only).
void ClearInterfaceAppliers();

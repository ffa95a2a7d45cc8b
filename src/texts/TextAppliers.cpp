/*
 * Keeps two separate lists of callbacks, one for captions and one for fonts, and runs a whole list
 * on request. Both use the same registry template and live as function-local statics, created on
 * first use. An entry leaves by its id, by the destruction of its owner, or when everything is
 * cleared.
 */
#include "texts/TextAppliers.h"

#include <QObject>
#include <algorithm>
#include <vector>

namespace {
template <typename Callback>
class ApplierRegistry {
public:
    int add(Callback callback, const QObject* owner)
    {
        // Ids are not reused, even after clear(), so a late remove for an entry already gone
        // matches nothing. Each registry counts for itself: a text applier and a font applier can
        // both have id 1.
        int id = nextId_++;
        entries_.push_back({id, std::move(callback)});
        if (owner)
            QObject::connect(owner, &QObject::destroyed, [this, id] { remove(id); });
        return id;
    }

    void remove(int id)
    {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }

    // An applier may register or unregister others (a window that opens or
    // closes while captions change): walk a snapshot of ids and skip the gone.
    template <typename... Args>
    void callAll(const Args&... args) const
    {
        std::vector<int> ids;
        for (const Entry& e : entries_)
            ids.push_back(e.id);
        // An applier added during this pass is not in the snapshot and first runs on the next
        // call.
        for (int id : ids) {
            auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
            if (it != entries_.end()) {
                Callback callback = it->callback; // the entry may go away while it runs
                callback(args...);
            }
        }
    }

    void clear() { entries_.clear(); }

private:
    struct Entry {
        int id;
        Callback callback;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

ApplierRegistry<TextApplier>& TextAppliers()
{
    static ApplierRegistry<TextApplier> registry;
    return registry;
}

ApplierRegistry<FontApplier>& FontAppliers()
{
    static ApplierRegistry<FontApplier> registry;
    return registry;
}
} // namespace

int RegisterTextApplier(TextApplier apply, const QObject* owner)
{
    return TextAppliers().add(std::move(apply), owner);
}

void UnregisterTextApplier(int id) { TextAppliers().remove(id); }

int RegisterFontApplier(FontApplier apply, const QObject* owner)
{
    return FontAppliers().add(std::move(apply), owner);
}

void UnregisterFontApplier(int id) { FontAppliers().remove(id); }

void ApplyInterfaceTexts() { TextAppliers().callAll(); }

void ApplyInterfaceFont(const QString& face, int charset) { FontAppliers().callAll(face, charset); }

void ClearInterfaceAppliers()
{
    TextAppliers().clear();
    FontAppliers().clear();
}

/*
 * Splits the decoding of pictures between a worker thread and the threads that ask for them. The
 * worker lists the paths, publishes the list under mutex_, then claims queued entries one by one
 * and stores the bitmaps. An asker waits for the list, then decodes an unclaimed entry itself or
 * waits for the worker's result. Where both locks are held, runningMutex is taken before mutex_.
 */
#include "skin/SkinPicturePreload.h"

#include "skin/Skin.h"

#include <algorithm>

namespace {
// Held for the whole of Take(), so finish() cannot clear the entries while an asker still refers
// to one.
std::mutex runningMutex;
TSkinPicturePreload* running = nullptr;
} // namespace

TSkinPicturePreload::TSkinPicturePreload(const QString& skinFolder, const QStringList& pageFiles)
{
    {
        const std::lock_guard lock(runningMutex);
        // A preload built while another is registered still decodes, but Take() does not consult
        // it.
        if (!running)
            running = this;
    }
    // The lambda copies both arguments, since the thread can outlive the caller's references.
    worker_ = std::thread([this, skinFolder, pageFiles] { run(skinFolder, pageFiles); });
}

TSkinPicturePreload::~TSkinPicturePreload() { finish(); }

void TSkinPicturePreload::finish()
{
    {
        const std::lock_guard lock(runningMutex);
        if (running == this)
            running = nullptr;
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    // The destructor calls finish() again after an explicit call; by then there is no thread left
    // to join.
    if (worker_.joinable())
        worker_.join();
    // Cleared only after the join, because the worker writes through a pointer into entries_.
    const std::lock_guard lock(mutex_);
    entries_.clear();
}

void TSkinPicturePreload::run(const QString& skinFolder, const QStringList& pageFiles)
{
    // Listed here, not by the caller: reading the pages' files is work too.
    std::vector<Entry> listed;
    const auto add = [&listed](const QString& path) {
        const bool known = std::any_of(listed.begin(), listed.end(), [&](const Entry& e) { return e.path == path; });
        if (!path.isEmpty() && !known)
            listed.push_back({path, State::Queued, nullptr});
    };
    for (const QString& file : pageFiles) {
        for (const QString& path : SkinPagePictures(skinFolder, file))
            add(path);
        if (file == pageFiles.first())
            for (const QString& path : ScrollArrowPictures(skinFolder))
                add(path);
    }
    {
        const std::lock_guard lock(mutex_);
        entries_ = std::move(listed);
        listed_ = true;
    }
    done_.notify_all();
    while (Entry* entry = claimNext())
        store(*entry, DecodeSkinPicture(entry->path));
}

TSkinPicturePreload::Entry* TSkinPicturePreload::claimNext()
{
    const std::lock_guard lock(mutex_);
    if (finished_)
        return nullptr;
    for (Entry& entry : entries_)
        if (entry.state == State::Queued) {
            entry.state = State::Decoding;
            return &entry;
        }
    return nullptr;
}

void TSkinPicturePreload::store(Entry& entry, Bitmap24Ptr bitmap)
{
    {
        const std::lock_guard lock(mutex_);
        entry.bitmap = std::move(bitmap);
        entry.state = State::Done;
    }
    done_.notify_all();
}

std::optional<Bitmap24Ptr> TSkinPicturePreload::take(const QString& path)
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return listed_ || finished_; });
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    if (found == entries_.end())
        return std::nullopt;
    Entry& entry = *found;
    switch (entry.state) {
    case State::Taken:
        return std::nullopt;
    case State::Queued:
        // Not begun: decoded here rather than waited for.
        entry.state = State::Taken;
        // Marked Taken before unlocking, so the worker skips this entry and can claim others
        // meanwhile.
        lock.unlock();
        return DecodeSkinPicture(path);
    case State::Decoding:
    case State::Done:
        break;
    }
    done_.wait(lock, [&entry] { return entry.state == State::Done; });
    entry.state = State::Taken;
    return std::move(entry.bitmap);
}

std::optional<Bitmap24Ptr> TSkinPicturePreload::Take(const QString& path)
{
    const std::lock_guard lock(runningMutex);
    return running ? running->take(path) : std::nullopt;
}

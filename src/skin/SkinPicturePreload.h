#pragma once
// The pictures a start is about to ask for, decoded on a worker thread while
// the main thread sets up the application and the windows: a picture the
// pages ask for is taken from here (waited for when its decoding is under
// way, decoded by the asker when it has not begun), so the two threads share
// the decoding. One preload at a time; it ends with its object.
#include "image/Bitmap24.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TSkinPicturePreload {
public:
    // pageFiles are skin pages (ini files) under skinFolder; their screen
    // pictures and the folder's scroll arrows are decoded.
    TSkinPicturePreload(const QString& skinFolder, const QStringList& pageFiles);
    ~TSkinPicturePreload();
    TSkinPicturePreload(const TSkinPicturePreload&) = delete;
    TSkinPicturePreload& operator=(const TSkinPicturePreload&) = delete;

    // The start is over: the worker stops, pictures nobody asked for are dropped.
    void finish();

    // The decoded picture of path when the running preload holds it (once:
    // a second request decodes anew); nothing when no preload knows path.
    static std::optional<Bitmap24Ptr> Take(const QString& path);

private:
    enum class State { Queued, Decoding, Done, Taken };
    struct Entry {
        QString path;
        State state = State::Queued;
        Bitmap24Ptr bitmap;
    };
    void run(const QString& skinFolder, const QStringList& pageFiles);
    // The next picture nobody decodes yet, marked as being decoded; null when none is left.
    Entry* claimNext();
    void store(Entry& entry, Bitmap24Ptr bitmap);
    std::optional<Bitmap24Ptr> take(const QString& path);

    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Entry> entries_; // listed once, before the decoding starts; never resized after
    bool listed_ = false;
    bool finished_ = false;
    std::thread worker_;
};

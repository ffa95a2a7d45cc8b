#pragma once
// Tells the user, once per occurrence, that a damaged data file was replaced
// by defaults (and where its original is kept) or that the data folder cannot
// be written. Posted to the event loop, so callers may be inside device work.
void PostDataFileNotices();

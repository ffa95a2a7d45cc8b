#pragma once
#include <QString>

namespace skingen {

// One PNG per description file under skinDir: its Normal, Over and Down
// pictures side by side, and below them the Normal picture with every element
// outlined and named. A last sheet shows the loose pictures enlarged.
bool WriteContactSheets(const QString& skinDir, const QString& outDir, QString& error);

} // namespace skingen

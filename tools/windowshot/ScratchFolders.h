#pragma once
// The data folder of a tool run and an instance folder inside it, both of the
// owner alone (the program refuses a shared instance folder), set as the
// program's folders. Returns the data folder with its trailing slash.
#include "util/ProgramFolder.h"

#include <QDir>
#include <QFile>

inline QString UseScratchFolders(const QString& configArgument)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString config = QDir(configArgument).absolutePath() + u'/';
    const QString instance = config + QStringLiteral("instance");
    QDir().mkpath(instance);
    QFile::setPermissions(config, ownerOnly);
    QFile::setPermissions(instance, ownerOnly);
    qputenv("VX70LUM_INSTANCE_DIR", instance.toLocal8Bit());
    const QString bin = ProgramFolder();
    SetProgramFolders(bin, bin + "skins/", config);
    return config;
}

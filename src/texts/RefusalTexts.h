#pragma once
// The user's words for why a file offered for import was refused.
#include "util/FileIo.h"

#include <QString>

QString FileRefusalText(FileRefusal refusal);

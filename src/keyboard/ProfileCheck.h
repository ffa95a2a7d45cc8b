#pragma once
// An outside profile file weighed before it is taken: size and sum, then
// every field against the values the program itself writes (a sum anyone can
// recompute says nothing about the bytes), and the G keys that would launch a
// program or type a text.
#include "keyboard/ProfileRecord.h"
#include "util/FileIo.h"

#include <QString>
#include <vector>

struct GKeyAction {
    int key = 0;        // 0 = G1
    bool launch = true; // false: types the text
    QString text;       // the program or the text
};

struct ProfileFileCheck {
    FileRefusal refusal = FileRefusal::None;
    QString badField; // with refusal BadValue: "name = value" of the first bad field
    std::vector<GKeyAction> actions;
    ProfileRecord record{};
};

// "field = value" of the first field holding a value the program never
// writes, in record order; empty when there is none.
QString FirstBadProfileField(const ProfileRecord& record);
// The G keys assigned to launch a program or type a text, with what they do.
std::vector<GKeyAction> GKeyActions(const ProfileRecord& record);
ProfileFileCheck CheckProfileFile(const QString& path);

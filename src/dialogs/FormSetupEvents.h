#pragma once
// The macro manager's recorder and event list: keystrokes from the tap are
// recorded into the list (or name the key of a key mode), and the list's
// entries are moved, deleted and given delays.
#include "dialogs/FormSetupInternal.h"

#include <vector>

struct TapKey;

class TSetupRecorder {
public:
    explicit TSetupRecorder(setup::SetupParts& parts);

    bool HandleKeystroke(const TapKey& key);
    void ToggleRecording();
    void StartRecording();
    void StopRecording();
    void ShowRecordingState();

    void SetUpEditMenu();
    void RefreshEventList();
    void SelectEvents(const std::vector<int>& rows, int focus);
    void UpdateEditButtons();
    // Event list commands by menu name (StartRecordBefore, InsertDelay, ...).
    void RunEditCommand(const QString& command);
    // The main page's event list buttons; false for another element.
    bool OnListClick(const QString& name);

    void StartDelayEdit(int row);
    void FinishDelayEdit(bool commit, const QString& text);
    // Ends an open delay edit, keeping what was typed.
    void CommitOpenDelayEdit();

private:
    bool KeyCaptureActive() const;
    RecordDelays DelaysInForce() const;
    void OnEventSelectionChanged();
    void OnEventContextMenu(const QPoint& pos);

    setup::SetupParts& s_;
};

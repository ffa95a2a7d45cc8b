#pragma once
// Connects the main window's update run with the update window: disabling
// the main window around a download, its unapplied edits, and the tray's
// update item.
class TForm1;
class TFormUpdate;

void LinkUpdateWindow(TForm1& form, TFormUpdate& window);

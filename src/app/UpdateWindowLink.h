#pragma once
// Connects the update window with the main window: its services for the
// window, the main window's update elements and the tray's update item.
class TForm1;
class TFormUpdate;

void LinkUpdateWindow(TForm1& form, TFormUpdate& window);

#pragma once

class wxWindow;

// Fits the dialog to its contents with each channel picker in it (the
// owner-drawn drop-downs and the channel lists) wide enough to show every
// item whole, but the dialog no wider than its display: there the widest
// pickers give up the difference, and a drop-down shows its selection with
// an ellipsis in the middle (gucDrawPickerSelection). A picker does not
// narrow again for shorter items, so the dialog keeps its width while the
// user chooses. In a grid, the room a picker needs beyond its columns goes to
// the grid's growable column. A dialog not yet shown is centred again at its
// new size.
void gudFitPickers(wxWindow& dialog);

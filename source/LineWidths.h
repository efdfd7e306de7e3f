#pragma once

/** The common stroke width of the editor's own drawing (editor height / 100) and its half.
    Only the editor's layout writes them, before its children are laid out; both read 1.0
    until that first layout.
*/
extern float linesWidth;
extern float linesWidthDiv2;

/*
 * Defines two process-wide stroke widths, both starting at 1.0.
 */
#include "LineWidths.h"

float linesWidth = 1.0f;
float linesWidthDiv2 = 1.0f;

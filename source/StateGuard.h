#pragma once

/** False when the text inside a binary XML state nests far deeper than any state of ours.
    The framework's XML reader recurses once per level, so such a document would overflow the
    stack; it is refused before it is parsed.
*/
bool xmlNestingIsShallow (const void* data, int sizeInBytes);

#pragma once

/** False when the XML text inside a binary state envelope is one that the framework's reader
    would hang, crash or overflow its stack on, one far longer than any state we write (our own
    are under a kilobyte), or one that holds anything else our own states never hold (see
    QN::XmlGuard). Such a state is refused before it is parsed.
*/
bool stateTextIsSafeToRead (const void* data, int sizeInBytes);

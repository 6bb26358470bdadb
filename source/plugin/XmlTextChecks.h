#pragma once

#include <cstddef>

namespace dune
{
/** Checks XML text before the framework's parser sees it, for data that comes from outside
    (a project's saved state, a preset file someone sent). Refuses bytes outside ASCII (our
    writers escape everything else, and the parser's UTF-8 reading can step past the end of the
    data on a malformed lead byte), any "<!" (DOCTYPE, comments, CDATA: never written by us, and a
    DOCTYPE's entities expand recursively inside the parser), a processing instruction anywhere but
    at the very start (one inside an element, followed by text, makes the parser loop forever) and
    more than `maxAngleBrackets` '<' characters, which bounds how deep the recursive parser can
    be driven. */
bool isPlainXmlWithinParserLimits (const char* text, size_t length, int maxAngleBrackets) noexcept;
} // namespace dune

#include "XmlTextChecks.h"

namespace dune
{
bool isPlainXmlWithinParserLimits (const char* text, size_t length, int maxAngleBrackets) noexcept
{
    const auto* end = text + length;
    int angleBrackets = 0;

    for (const auto* p = text; p != end; ++p)
    {
        // Our writers escape every non-ASCII character. The framework's UTF-8 reading steps
        // over the bytes a malformed lead byte announces, which can carry it past the end of
        // the data, so any byte outside ASCII is refused.
        if ((static_cast<unsigned char> (*p) & 0x80) != 0)
            return false;

        if (*p != '<')
            continue;

        if (++angleBrackets > maxAngleBrackets)
            return false;

        // "<!" starts a DOCTYPE, comment or CDATA section, none of which we ever write;
        // a DOCTYPE's entity definitions can expand recursively inside the parser.
        if (p + 1 != end && p[1] == '!')
            return false;

        // Only the leading XML declaration may be a processing instruction: inside an
        // element, one followed by text sends the parser into an endless loop.
        if (p + 1 != end && p[1] == '?' && angleBrackets != 1)
            return false;
    }

    return true;
}
} // namespace dune

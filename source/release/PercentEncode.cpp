/*
 * Walks the text's UTF-8 bytes, copying unreserved ones and escaping the rest.
 */
#include "PercentEncode.h"

#include <string>

namespace quillbourne::release
{
namespace
{
bool isUnreserved (unsigned char byte) noexcept
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
        || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}
} // namespace

juce::String percentEncode (const juce::String& text)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";

    const auto* bytes = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();

    std::string encoded;
    // Worst case: every byte is escaped to three characters.
    encoded.reserve (length * 3);

    for (size_t i = 0; i < length; ++i)
    {
        // Where char is signed, 0xE2 would be negative and index outside hexDigits without this
        // cast.
        const auto byte = static_cast<unsigned char> (bytes[i]);

        if (isUnreserved (byte))
        {
            encoded += static_cast<char> (byte);
        }
        else
        {
            encoded += '%';
            // High nibble first: a space, 0x20, gives '2' then '0'.
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0f];
        }
    }

    return juce::String (encoded);
}
} // namespace quillbourne::release

/* csv_write of libcsv, for the builds that Debian has no libcsv for (Windows): the field between
   double quotes with each of its quotes doubled, written as far as dest_size allows; the return
   value is the size of the whole quoted field. */
#include <csv.h>

size_t csv_write(void* dest, size_t dest_size, const void* src, size_t src_size)
{
    unsigned char* out = dest;
    const unsigned char* in = src;
    size_t length = 0;
    size_t i;
#define PUT(byte)                                                                                  \
    do {                                                                                           \
        if (out != NULL && length < dest_size)                                                     \
            out[length] = (byte);                                                                  \
        ++length;                                                                                  \
    } while (0)
    PUT('"');
    for (i = 0; i < src_size; ++i) {
        if (in[i] == '"')
            PUT('"');
        PUT(in[i]);
    }
    PUT('"');
#undef PUT
    return length;
}

/* csv_write of libcsv, for the builds that Debian has no libcsv for (Windows): the field between
   double quotes with each of its quotes doubled, written as far as dest_size allows; the return
   value is the size of the whole quoted field. */
#include <csv.h>

/* Puts the byte at `at` when it fits; returns the place after it. */
static size_t put(unsigned char* out, size_t size, size_t at, unsigned char byte)
{
    if (out != NULL && at < size)
        out[at] = byte;
    return at + 1;
}

size_t csv_write(void* dest, size_t dest_size, const void* src, size_t src_size)
{
    unsigned char* out = dest;
    const unsigned char* in = src;
    size_t length = put(out, dest_size, 0, '"');
    size_t i;
    for (i = 0; i < src_size; ++i) {
        if (in[i] == '"')
            length = put(out, dest_size, length, '"');
        length = put(out, dest_size, length, in[i]);
    }
    return put(out, dest_size, length, '"');
}

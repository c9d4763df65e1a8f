/* The converter's file work done plainly and nothing else, as the yardstick for its benchmark:
   every record sought, its position checked, then read, or written and flushed, on TEAM.DAT and a
   new TEAMV3.DAT, without the screen or the keyboard. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { V2_SIZE = 574, V3_SIZE = 866 };

static int seek_offset(FILE* file, long offset)
{
    fseek(file, offset, SEEK_SET);
    return ftell(file) == offset;
}

int main(void)
{
    static unsigned char v2[V2_SIZE];
    static unsigned char v3[V3_SIZE];
    unsigned char count_word[2] = { 0, 0 };
    FILE* team = fopen("TEAM.DAT", "rb");
    if (team == NULL)
        return 1;
    if (seek_offset(team, 0))
        fread(count_word, 1, 2, team);
    const int count = (short)(count_word[0] | count_word[1] << 8);

    FILE* probe = fopen("TEAMV3.DAT", "rb");
    if (probe != NULL) {
        fclose(probe);
        fprintf(stderr, "reference: remove TEAMV3.DAT first\n");
        return 1;
    }
    unsigned char* header = calloc(V3_SIZE, 1);
    FILE* created = fopen("TEAMV3.DAT", "wb");
    if (header == NULL || created == NULL)
        return 1;
    header[0] = 1;
    fwrite(header, 1, V3_SIZE, created);
    fclose(created);
    free(header);

    FILE* v3_file = fopen("TEAMV3.DAT", "r+b");
    if (v3_file == NULL)
        return 1;
    memset(v3, 0, sizeof v3);
    for (int i = 2; i <= count; ++i) {
        if (!seek_offset(team, (long)(i - 1) * V2_SIZE) || fread(v2, 1, V2_SIZE, team) != V2_SIZE)
            return 1;
        memcpy(v3, v2, V2_SIZE);
        if (!seek_offset(v3_file, (long)(i - 1) * V3_SIZE)
            || fwrite(v3, 1, V3_SIZE, v3_file) != V3_SIZE || fflush(v3_file) != 0)
            return 1;
    }
    unsigned char fields[18];
    fields[0] = count_word[0];
    fields[1] = count_word[1];
    memcpy(fields + 2, "ZOVA HOCKEY v3\r\n", 16);
    if (!seek_offset(v3_file, 0) || fwrite(fields, 1, sizeof fields, v3_file) != sizeof fields
        || fflush(v3_file) != 0)
        return 1;
    fclose(team);
    fclose(v3_file);
    return 0;
}

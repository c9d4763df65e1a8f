/* The least that any reading of the game list's bytes can cost, as a yardstick for the list on a
   core or two: the threads take runs of 256 records as the list's do, and of each record take only
   the bytes the list shows (its first 40 and those from 4,568 to 5,176), either from a mapping of
   the run, each 64 KB of it touched first, or by one read of its first 5,176 bytes through a
   descriptor of the thread's own. Each thread but the first runs on a core of its own from its
   start. Nothing is decoded, drawn or checked: what the list takes beyond this is its own.

       least_reading GAMEFILE.DAT THREADS map|read */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { RECORD_SIZE = 19796, RECORDS_PER_RUN = 256, FIRST_BYTES = 5176, SECOND_PART_AT = 4568 };
enum { DESCRIPTION_WIDTH = 40, PAGE_SIZE = 4096, TOUCH_STRIDE = 65536, MOST_THREADS = 64 };

static const char* path;
static int mapped;
static long records;
static atomic_long next_run;

static void* read_runs(void* unused)
{
    (void)unused;
    static _Thread_local unsigned char bytes[FIRST_BYTES];
    unsigned long sum = 0;
    const int descriptor = open(path, O_RDONLY);
    if (descriptor < 0)
        return NULL;
    for (;;) {
        const long first = atomic_fetch_add(&next_run, 1) * RECORDS_PER_RUN;
        if (first >= records)
            break;
        const long count = records - first < RECORDS_PER_RUN ? records - first : RECORDS_PER_RUN;
        const off_t offset = (off_t)first * RECORD_SIZE;
        if (!mapped) {
            for (long i = 0; i < count; ++i) {
                if (pread(descriptor, bytes, FIRST_BYTES, offset + (off_t)i * RECORD_SIZE) < 0)
                    exit(1);
                sum += bytes[0] + bytes[FIRST_BYTES - 1];
            }
            continue;
        }
        const off_t page = offset & ~(off_t)(PAGE_SIZE - 1);
        const size_t length = (size_t)(offset - page) + (size_t)count * RECORD_SIZE;
        unsigned char* window = mmap(NULL, length, PROT_READ, MAP_SHARED, descriptor, page);
        if (window == MAP_FAILED)
            exit(1);
        for (size_t at = 0; at < length; at += TOUCH_STRIDE)
            sum += ((volatile unsigned char*)window)[at];
        const unsigned char* record = window + (offset - page);
        for (long i = 0; i < count; ++i, record += RECORD_SIZE) {
            memcpy(bytes, record, DESCRIPTION_WIDTH);
            memcpy(bytes + SECOND_PART_AT, record + SECOND_PART_AT, FIRST_BYTES - SECOND_PART_AT);
            sum += bytes[0] + bytes[FIRST_BYTES - 1];
        }
        munmap(window, length);
    }
    close(descriptor);
    return (void*)sum;
}

int main(int argc, char** argv)
{
    const int threads = argc == 4 ? atoi(argv[2]) : 0;
    if (threads < 1 || threads > MOST_THREADS
        || (strcmp(argv[3], "map") != 0 && strcmp(argv[3], "read") != 0)) {
        fprintf(stderr, "usage: least_reading GAMEFILE.DAT THREADS map|read\n");
        return 2;
    }
    path = argv[1];
    mapped = strcmp(argv[3], "map") == 0;
    struct stat status;
    if (stat(path, &status) != 0)
        return 1;
    records = status.st_size / RECORD_SIZE;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const int own = sched_getcpu();
    int core = -1;
    pthread_t others[MOST_THREADS];
    for (int i = 1; i < threads; ++i) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        if (CPU_COUNT(&allowed) > 1) {
            do
                core = (core + 1) % CPU_SETSIZE;
            while (!CPU_ISSET(core, &allowed) || core == own);
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            pthread_attr_setaffinity_np(&attributes, sizeof one, &one);
        }
        if (pthread_create(&others[i], &attributes, read_runs, NULL) != 0)
            return 1;
        pthread_attr_destroy(&attributes);
    }
    unsigned long sum = (unsigned long)read_runs(NULL);
    for (int i = 1; i < threads; ++i) {
        void* their = NULL;
        pthread_join(others[i], &their);
        sum += (unsigned long)their;
    }
    printf("%lu\n", sum);
    return 0;
}

/* The least any program can do under prumer's I/O rules: read standard input
   in blocks of at most 128 bytes and write a given number of bytes to
   standard output in blocks of 128. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  long left = argc > 1 ? atol(argv[1]) : 0;
  char block[128];
  while (read(0, block, sizeof block) > 0) {
  }
  memset(block, ' ', sizeof block);
  while (left > 0) {
    const long size = left < (long)sizeof block ? left : (long)sizeof block;
    if (write(1, block, (size_t)size) != size) return 1;
    left -= size;
  }
  return 0;
}

/* Writes the bench input: a count line, then that many signed 32-bit numbers
   one per line, then an empty line for the final wait. The numbers come from
   a fixed-seed xorshift generator, so every run gets the same bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const long count = argc > 1 ? atol(argv[1]) : 1000000;
  uint64_t state = argc > 2 ? strtoull(argv[2], NULL, 10) : 20240501u;
  if (state == 0) state = 1;
  printf("%ld\n", count);
  for (long i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    printf("%d\n", (int32_t)(uint32_t)(state >> 32));
  }
  printf("\n");
  return 0;
}

/* Runs a command and appends to a result file its wall time, user and system
   CPU time in seconds and its peak resident memory in KiB:
   "wall user system kib". The shell sets up the command's redirections, so
   only the command itself is measured. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static double Seconds(struct timeval time) {
  return (double)time.tv_sec + (double)time.tv_usec / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: measure RESULT-FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 2;
  const double elapsed = Now() - start;
  FILE* result = fopen(argv[1], "a");
  if (result == NULL) return 2;
  fprintf(result, "%.6f %.6f %.6f %ld\n", elapsed, Seconds(usage.ru_utime),
          Seconds(usage.ru_stime), usage.ru_maxrss);
  fclose(result);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

/* brivalto-floor: the durable work of a run and nothing else, the floor the
 * benchmark measures the tool against. Plain C linked against the C library
 * alone, so that it pays no more start-up than a program can.
 *
 *   brivalto-floor CONFIG HISTORY OFFSET LENGTH SCREEN SIZE [HISTORY OFFSET LENGTH SCREEN SIZE]...
 *
 * First it reads CONFIG whole, as the tool reads its configuration. Then,
 * for each screen in turn: read LENGTH bytes of HISTORY from OFFSET with one
 * read (the records the tool lists), write SIZE bytes made from them to an
 * exclusive temporary file beside SCREEN, sync it, rename it over SCREEN and
 * sync the folder, as the tool does. */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int fail(const char* what) {
  perror(what);
  return 0;
}

/* Writes all of `size` bytes, as many writes as the kernel needs. */
static int write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put <= 0) return 0;
    bytes += put;
    size -= (size_t)put;
  }
  return 1;
}

static int sync_folder(const char* screen) {
  const char* slash = strrchr(screen, '/');
  char* folder = slash ? strndup(screen, (size_t)(slash - screen) + 1) : strdup(".");
  if (!folder) return fail("memory");
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int ok = dir >= 0 && fsync(dir) == 0;
  if (dir >= 0) close(dir);
  if (!ok) fail(folder);
  free(folder);
  return ok;
}

static int replace_screen(const char* history, long long offset, long length, const char* screen,
                          long size) {
  if (offset < 0 || length < 0 || size < 0) return fail("negative argument");
  char* records = malloc((size_t)length + 1);
  char* bytes = malloc((size_t)size + 1);
  size_t temp_size = strlen(screen) + sizeof ".floor.tmp";
  char* temp = malloc(temp_size);
  int ok = 0;
  if (!records || !bytes || !temp) {
    fail("memory");
    goto done;
  }

  int in = open(history, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    fail(history);
    goto done;
  }
  ssize_t got = pread(in, records, (size_t)length, (off_t)offset);
  close(in);
  if (got != length) {
    fail(history);
    goto done;
  }

  /* The screen's bytes are the records over and over: made from what was
   * read, at the speed of a memory copy. */
  memset(bytes, ' ', (size_t)size);
  for (long at = 0; length > 0 && at < size; at += length)
    memcpy(bytes + at, records, (size_t)(size - at < length ? size - at : length));

  snprintf(temp, temp_size, "%s.floor.tmp", screen);
  int out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    fail(temp);
    goto done;
  }
  ok = write_all(out, bytes, (size_t)size) && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  if (!ok || rename(temp, screen) != 0) {
    unlink(temp);
    ok = fail(screen);
    goto done;
  }
  ok = sync_folder(screen);
done:
  free(records);
  free(bytes);
  free(temp);
  return ok;
}

/* Reads the file `path` to its end. */
static int read_whole(const char* path) {
  char buffer[4096];
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(path);
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
  }
  close(fd);
  return got == 0 ? 1 : fail(path);
}

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 2) % 5 != 0) {
    fputs(
        "usage: brivalto-floor CONFIG HISTORY OFFSET LENGTH SCREEN SIZE "
        "[HISTORY OFFSET LENGTH SCREEN SIZE]...\n",
        stderr);
    return 2;
  }
  if (!read_whole(argv[1])) return 1;
  for (int i = 2; i < argc; i += 5) {
    if (!replace_screen(argv[i], atoll(argv[i + 1]), atol(argv[i + 2]), argv[i + 3],
                        atol(argv[i + 4])))
      return 1;
  }
  return 0;
}

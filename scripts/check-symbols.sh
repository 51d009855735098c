#!/usr/bin/env bash
# Fails when a program library calls the host directly: libc I/O, process,
# time or sleep functions. Program code reaches the world only through pc.
# snprintf-family formatting stays allowed.
set -euo pipefail
lib=$1
forbidden='^(open|open64|openat|creat|close|read|write|pread|pwrite|lseek|lseek64|fopen|fopen64|fclose|fread|fwrite|fgets|fputs|fputc|fgetc|getc|putc|puts|putchar|getchar|printf|fprintf|vprintf|vfprintf|scanf|fscanf|sscanf|perror|fflush|stat|stat64|fstat|lstat|unlink|remove|rename|mkdir|rmdir|chdir|getcwd|opendir|readdir|readdir64|closedir|ioctl|tcsetattr|tcgetattr|poll|select|epoll_wait|time|clock|clock_gettime|gettimeofday|localtime|localtime_r|gmtime|mktime|sleep|usleep|nanosleep|clock_nanosleep|fork|vfork|execv|execve|execvp|execl|system|popen|pclose|exit|_exit|abort|kill|signal|sigaction|raise|getenv|setenv|socket|connect|pthread_create|initscr|SDL_Init)(@.*)?$'
cxxforbidden='(std::cout|std::cerr|std::clog|std::basic_ifstream|std::basic_ofstream|std::basic_fstream|std::filesystem|std::this_thread::sleep|std::chrono::_V2::system_clock::now|std::chrono::_V2::steady_clock::now)'
bad=$(nm -u --format=posix "$lib" 2>/dev/null | awk '{print $1}' | grep -E "$forbidden" || true)
badcxx=$(nm -u -C --format=posix "$lib" 2>/dev/null | grep -E "$cxxforbidden" || true)
if [ -n "$bad$badcxx" ]; then
  echo "$(basename "$lib"): program code calls the host directly:" >&2
  printf '%s\n' $bad >&2
  [ -n "$badcxx" ] && printf '%s\n' "$badcxx" >&2
  exit 1
fi

/* A small X client for the window tests and the start-up benchmark.
 *
 *   kestrane_xwindow wait NAME TIMEOUT_MS
 *       Waits until a mapped top-level window whose title is exactly NAME exists;
 *       prints its id (decimal) and the time it was seen (CLOCK_REALTIME, in
 *       nanoseconds). Exit 0, or 1 on timeout.
 *   kestrane_xwindow close WINDOW_ID
 *       Asks the window to close the way a window manager's close button does: a
 *       WM_DELETE_WINDOW message of the WM_PROTOCOLS client message. (Destroying
 *       the window instead, as xdotool windowclose does without a window manager,
 *       would kill the program rather than let it close.)
 *
 * The display is $DISPLAY. Exit 2 on a usage or display error.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static long long now_ns(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The window's title: _NET_WM_NAME (UTF-8) if set, else WM_NAME. Caller frees. */
static char* title_of(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == utf8 && format == 8) {
    char* title = strndup((const char*)data, count);
    XFree(data);
    return title;
  }
  if (data) XFree(data);
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    char* title = strdup(name);
    XFree(name);
    return title;
  }
  return NULL;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e; /* a window may vanish while we look at it */
  return 0;
}

/* A viewable child of the root window titled `name`, or 0. */
static Window find_mapped(Display* d, const char* name) {
  Window root_return, parent, *children = NULL;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    char* title = title_of(d, children[i]);
    if (title && strcmp(title, name) == 0) found = children[i];
    free(title);
  }
  if (children) XFree(children);
  return found;
}

static int wait_for(Display* d, const char* name, long timeout_ms) {
  /* Hear of every window mapped or renamed under the root from now on, then look
   * at what is already there, so that no window can slip between the two. */
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  const long long deadline = now_ns(CLOCK_MONOTONIC) + timeout_ms * 1000000LL;
  for (;;) {
    Window w = find_mapped(d, name);
    if (w) {
      printf("%lu %lld\n", (unsigned long)w, now_ns(CLOCK_REALTIME));
      return 0;
    }
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == CreateNotify) /* to hear when its title is set */
        XSelectInput(d, event.xcreatewindow.window, PropertyChangeMask);
    }
    const long long left = deadline - now_ns(CLOCK_MONOTONIC);
    if (left <= 0) return 1;
    /* Wake on the next event, and at least every 5 ms (a title set on a window
     * created before we listened sends us nothing). */
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    struct timeval tick = {0, left < 5000000 ? (long)(left / 1000) : 5000};
    XFlush(d);
    if (select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tick) < 0 && errno != EINTR)
      return 2;
  }
}

static int close_window(Display* d, Window w) {
  XEvent message;
  memset(&message, 0, sizeof message);
  message.xclient.type = ClientMessage;
  message.xclient.window = w;
  message.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  message.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(d, w, False, NoEventMask, &message)) return 2;
  XSync(d, False);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) goto usage;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "kestrane_xwindow: cannot open display %s\n", getenv("DISPLAY"));
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  int rc;
  if (strcmp(argv[1], "wait") == 0 && argc == 4) {
    rc = wait_for(d, argv[2], strtol(argv[3], NULL, 10));
  } else if (strcmp(argv[1], "close") == 0 && argc == 3) {
    rc = close_window(d, (Window)strtoul(argv[2], NULL, 0));
  } else {
    XCloseDisplay(d);
    goto usage;
  }
  XCloseDisplay(d);
  return rc;
usage:
  fprintf(stderr, "usage: kestrane_xwindow wait NAME TIMEOUT_MS | close WINDOW_ID\n");
  return 2;
}

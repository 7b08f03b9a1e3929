/* What a screen reader finds of a program's windows, for the real-window test.
 *
 *   kestrane_accessibility fields APP TIMEOUT_MS
 *       Waits until the application named APP (case ignored) is in the AT-SPI
 *       tree with at least one text field or label, then prints one line for
 *       each object with a name and either a text or the role of a label or a
 *       combo box, tab-separated:
 *         ROLE NAME ENABLED X Y WIDTH HEIGHT COUNT FIRST_LEFT LAST_RIGHT TEXT
 *         DESCRIPTION
 *       ROLE "label", "combo" or "text", the object's extents on the screen,
 *       its character count, where its first character begins and its last one
 *       ends (screen x; -1 without characters), its text and its description.
 *       ENABLED is 1 or 0.
 *       Exit 0, or 1 on timeout.
 *
 * The bus is the accessibility bus of the current D-Bus session. Exit 2 on a
 * usage error.
 */
#include <atspi/atspi.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

/* Prints the line of `node` when it has a name and a text; returns how many
 * lines it and its descendants printed. */
static int print_fields(AtspiAccessible* node, int depth) {
  int printed = 0;
  if (depth > 32) return 0;
  gchar* name = atspi_accessible_get_name(node, NULL);
  AtspiText* text = atspi_accessible_get_text_iface(node);
  AtspiComponent* component = atspi_accessible_get_component_iface(node);
  const AtspiRole role = atspi_accessible_get_role(node, NULL);
  const int label = role == ATSPI_ROLE_LABEL;
  const int combo = role == ATSPI_ROLE_COMBO_BOX;
  if (name && *name && (text || label || combo) && component) {
    AtspiRect* box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, NULL);
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const gint count = text ? atspi_text_get_character_count(text, NULL) : 0;
    gchar* content = text ? atspi_text_get_text(text, 0, count, NULL) : NULL;
    int first_left = -1, last_right = -1;
    if (count > 0) {
      AtspiRect* first = atspi_text_get_character_extents(text, 0, ATSPI_COORD_TYPE_SCREEN, NULL);
      AtspiRect* last =
          atspi_text_get_character_extents(text, count - 1, ATSPI_COORD_TYPE_SCREEN, NULL);
      if (first) first_left = first->x;
      if (last) last_right = last->x + last->width;
      g_free(first);
      g_free(last);
    }
    gchar* description = atspi_accessible_get_description(node, NULL);
    if (box) {
      printf("%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n",
             label ? "label" : combo ? "combo" : "text", name,
             states && atspi_state_set_contains(states, ATSPI_STATE_ENABLED) ? 1 : 0, box->x,
             box->y, box->width, box->height, count, first_left, last_right,
             content ? content : "", description ? description : "");
      ++printed;
    }
    g_free(description);
    g_free(content);
    g_free(box);
    if (states) g_object_unref(states);
  }
  if (text) g_object_unref(text);
  if (component) g_object_unref(component);
  g_free(name);
  const gint children = atspi_accessible_get_child_count(node, NULL);
  for (gint i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, NULL);
    if (!child) continue;
    printed += print_fields(child, depth + 1);
    g_object_unref(child);
  }
  return printed;
}

static AtspiAccessible* find_application(const char* wanted) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = NULL;
  const gint count = desktop ? atspi_accessible_get_child_count(desktop, NULL) : 0;
  for (gint i = 0; i < count && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, NULL);
    if (!app) continue;
    gchar* name = atspi_accessible_get_name(app, NULL);
    if (name && g_ascii_strcasecmp(name, wanted) == 0)
      found = app;
    else
      g_object_unref(app);
    g_free(name);
  }
  if (desktop) g_object_unref(desktop);
  return found;
}

int main(int argc, char** argv) {
  if (argc != 4 || strcmp(argv[1], "fields") != 0) {
    fprintf(stderr, "usage: kestrane_accessibility fields APP TIMEOUT_MS\n");
    return 2;
  }
  if (atspi_init() < 0) {
    fprintf(stderr, "kestrane_accessibility: no accessibility bus\n");
    return 2;
  }
  const long long deadline = now_ms() + strtol(argv[3], NULL, 10);
  for (;;) {
    AtspiAccessible* app = find_application(argv[2]);
    if (app) {
      const int printed = print_fields(app, 0);
      g_object_unref(app);
      if (printed > 0) return 0;
    }
    if (now_ms() >= deadline) return 1;
    g_usleep(50000);
  }
}

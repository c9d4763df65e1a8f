// What the terminal's description says, read before the terminal is taken over.
#pragma once

// Whether the terminal that TERM names can show a screen: it has a description, and it can move
// its cursor (a teletype, "dumb", cannot). Nothing is written to the terminal.
bool terminal_type_can_show_screen();

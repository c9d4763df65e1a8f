// The paged list of saved games on which the user picks one.
#pragma once

#include "game_file.h"

#include <vector>

constexpr int GAMES_PER_PAGE = 7;
constexpr int NO_GAME = 0; // the program has to stop

// Shows the list from page 1 until the user answers with a game number, 1 to the number of games,
// and returns it. An answer that is not a whole number gets the numeric-entry error screen and
// the same page again. The list must not be empty.
int choose_game(const GameList& list);

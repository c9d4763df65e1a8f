// The star screen: the third, second and first stars of the game, revealed in turn.
#pragma once

#include "star_rating.h"

#include <string>

struct StarText {
    std::string team;
    std::string name;
};

// The star's team and name as shown: the last three characters of name and team code joined, and
// what comes before them. A joined text shorter than that is all team.
StarText star_text(const Star& star);

// Draws the star screen, with a two-second pause before the second and the first star; a key cuts
// a pause short.
void show_stars(const Stars& stars);

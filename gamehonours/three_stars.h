// The whole dialogue of gamehonours: title, prompts, game list, stars and the closing question.
#pragma once

// Runs the dialogue until the user leaves and returns the exit status. In check mode every
// player's data is shown before the stars.
int run_three_stars(bool check_mode);

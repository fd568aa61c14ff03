#pragma once

// Adds `amount` to a currency or a stock, kept inside the int range as all the game's
// money is.
int AddCapped(int value, long long amount);

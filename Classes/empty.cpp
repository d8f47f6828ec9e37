// Keeps each library non-empty while its folder fills up.

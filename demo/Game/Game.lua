-- What the demo's modules share: the seeded random numbers, the rules' numbers, the board's view once the
-- screen is up, and the counters of the final line.
return {
  MOVES = 12,
  random = nil,
  boardView = nil,
  over = false,
  frames = 0,
  playFrames = 0, -- frames since the rows landed
  componentUpdates = 0,
}

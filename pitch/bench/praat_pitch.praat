# Autocorrelation pitch of a sound file, one "time f0" line per voiced frame.
form Pitch
  sentence infile
  sentence outfile
endform
sound = Read from file: infile$
pitch = To Pitch (ac): 0, 60, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 600
frames = Get number of frames
deleteFile: outfile$
for i to frames
  t = Get time from frame number: i
  f = Get value in frame: i, "Hertz"
  if f <> undefined
    appendFileLine: outfile$, fixed$(t, 6), " ", fixed$(f, 4)
  endif
endfor

// The real digital tuners of the machine through the Linux DVB API: each
// /dev/dvb/adapterN with a frontend is entered in the BDA network-tuner
// category. A tune request sets the frontend's properties (delivery
// system, frequency, symbol rate, modulation; for satellite the LNB's
// voltage and tone and the intermediate frequency); the statistics come
// from the frontend; while the graph runs the whole transport stream of
// the demultiplexer's TS tap (/dev/dvb/adapterN/dvr0) goes out of the
// tuner's output. libdvbv5 is looked up at run time: without it (or
// without adapters) nothing is entered.
#pragma once

// Enters the adapters found (once); answers how many.
int RegisterLinuxDvbTuners();

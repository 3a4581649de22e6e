// Screens an Ogg Vorbis file for what libvorbis 1.3.7 and vorbisfile cannot decode safely, before the decoder
// sees any audio packet: links that interleave, and setup headers with codebooks the decoder cannot use.
//
// Links follow one another whole; vorbisfile's search for the links of a file where a page of an earlier link
// comes after a later one began ends in libogg moving a negative number of bytes. libvorbis accepts a codebook
// whose code lengths make no prefix code in the header, then fails to set the decoder up; the next attempt (a
// rewind, a read) skips the books it left empty, and the residue decode divides by their dimension of 0: SIGFPE
// ends the process. A residue that names a book of dimension 0 divides by zero the same way. The screen walks
// the file's pages once and reads each setup header as far as its residues: its cost grows with the file's
// size, as a decode's does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class VorbisFileCheck {
public:
    VorbisFileCheck();
    ~VorbisFileCheck();
    VorbisFileCheck(const VorbisFileCheck&) = delete;
    VorbisFileCheck& operator=(const VorbisFileCheck&) = delete;

    // The file's bytes, in order, in chunks of any size.
    void Feed(const std::uint8_t* data, std::size_t size);
    // False once links were found interleaved, or a setup header damaged or naming a book residues cannot use.
    bool Safe() const;

private:
    struct Streams;
    std::unique_ptr<Streams> m_streams;
};

// The setup header packet alone (type 5, "vorbis", then the codebooks, floors and residues): false when it ends
// before its residues, a codebook's lengths make no complete prefix code, or a residue names a missing book or
// one of dimension 0.
bool VorbisSetupResiduesAreSafe(const std::uint8_t* packet, std::size_t size);

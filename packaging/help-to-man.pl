#!/usr/bin/perl
# Makes a manual page (man(7)) from a program's help text, so that the page
# never says other than the program: help-to-man.pl PROGRAM HELP-FILE
# INCLUDE-FILE > PROGRAM.1
#
# The help text: a title line, "Användning: ..." (the synopsis), lines of
# description, and one line per command or option, "  USAGE  SUMMARY"
# (usage and summary apart by two spaces or more, or the summary alone on
# the next, deeper indented line; deeper indented lines go on the summary).
# A line ending in ":" over the items is a heading and left out. Items whose usage starts with a command
# word go under KOMMANDON, the others (-x, --x, /X, PLACEHOLDER ...) under
# FLAGGOR. The include file gives the sections the help text does not:
# "[NAMN]" (one line), "[BESKRIVNING]" (put before the help's own
# description) and any others, in their order, after the items; its lines
# are man(7) text as they stand.
use strict;
use utf8;
use warnings;

my ($program, $helpFile, $includeFile) = @ARGV;
die "användning: help-to-man.pl PROGRAM HJÄLPFIL TILLÄGGSFIL\n" unless defined $includeFile;

sub slurp {
    my ($name) = @_;
    open(my $fh, '<:utf8', $name) or die "$name: $!\n";
    local $/;
    my $text = <$fh>;
    close $fh;
    return $text;
}

# Text as man(7) shows it: backslashes and minus signs escaped, no line
# starting with a control character.
sub roff {
    my ($t) = @_;
    $t =~ s/\\/\\e/g;
    $t =~ s/-/\\-/g;
    $t =~ s/^([.'])/\\&$1/;
    return $t;
}

my @help = split /\n/, slurp($helpFile);
my (%include, @includeOrder, $section);
for my $line (split /\n/, slurp($includeFile)) {
    if ($line =~ /^\[(.+)\]\s*$/) {
        $section = $1;
        push @includeOrder, $section unless exists $include{$section};
        $include{$section} //= '';
        next;
    }
    $include{$section} .= "$line\n" if defined $section;
}

my $title = '';
my $synopsis = '';
my @description;
my (@commands, @options);
my $lastItem;
for my $i (0 .. $#help) {
    my $line = $help[$i];
    if ($i == 0 && $line !~ /^\s/) {
        $title = $line;
        next;
    }
    if ($line =~ /^Användning:\s*(.*)$/) {
        $synopsis = $1;
        next;
    }
    if ($line =~ /^ {4,}(\S.*)$/ && $lastItem) {
        $lastItem->{summary} .= ($lastItem->{summary} eq '' ? '' : ' ') . $1;
        next;
    }
    # A heading over the items ("Kommandon:"): the page has its own.
    if ($line =~ /^\S.*:\s*$/ && $i < $#help && $help[$i + 1] =~ /^ {1,3}\S/) {
        $lastItem = undef;
        next;
    }
    if ($line =~ /^ {1,3}(\S.*)$/) {
        my $rest = $1;
        my ($usage, $summary) = $rest =~ /^(.*?\S)\s{2,}(\S.*)$/ ? ($1, $2) : ($rest, '');
        my $item = { usage => $usage, summary => $summary };
        if ($usage =~ /^[[:lower:]]/) { push @commands, $item; } else { push @options, $item; }
        $lastItem = $item;
        next;
    }
    $lastItem = undef;
    push @description, $line;
}

# The program's version: the number in the title ("TALLUX 1.70 ...").
my ($version) = $title =~ /(\d+(?:\.\d+)+)/;
$version //= '';

binmode STDOUT, ':utf8';
print "'\\\" -*- coding: UTF-8 -*-\n";
print ".\\\" Gjord ur \"$program\"s hjälptext av help-to-man.pl; ändra i programmet, inte här.\n";
print ".TH \U$program\E 1 \"\" \"TALLUX $version\" \"Användarkommandon\"\n";
print ".SH NAMN\n";
print $include{'NAMN'} // "$program\n";
print ".SH SYNOPSIS\n";
if ($synopsis ne '') {
    my ($name, $args) = $synopsis =~ /^(\S+)\s*(.*)$/;
    print ".B ", roff($name), "\n";
    print roff($args), "\n" if $args ne '';
}
print ".SH BESKRIVNING\n";
print $include{'BESKRIVNING'} if defined $include{'BESKRIVNING'};
my $paragraph = '';
for my $line (@description, '') {
    if ($line =~ /^\s*$/) {
        print ".PP\n", roff($paragraph), "\n" if $paragraph ne '';
        $paragraph = '';
    } else {
        $paragraph .= ($paragraph eq '' ? '' : "\n") . $line;
    }
}
for my $part (['KOMMANDON', \@commands], ['FLAGGOR', \@options]) {
    my ($heading, $items) = @$part;
    next unless @$items;
    print ".SH $heading\n";
    for my $item (@$items) {
        print ".TP\n.B ", roff($item->{usage}), "\n", roff($item->{summary}), "\n";
    }
}
for my $name (@includeOrder) {
    next if $name eq 'NAMN' || $name eq 'BESKRIVNING';
    print ".SH $name\n", $include{$name};
}
